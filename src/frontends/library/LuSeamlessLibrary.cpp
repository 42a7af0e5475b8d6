// The C library's entry points: the checks every call makes, and the text it leaves on the
// handle. What a call does is PieceReader's.

#include <new>

#include "PieceReader.h"
#include "luseamless.h"

// Times cross this interface unscaled in both directions, so the two constants have to agree.
static_assert(LUSEAMLESS_UNITS_PER_SECOND == kUnitsPerSecond,
              "the header counts time as the engine does");

// A piece with the outcome of the last call on it. The opening's outcome is kept apart because
// each later call through OnHandle overwrites status and reason, while OnPiece still quotes why
// the opening failed.
struct luseamless {
    PieceReader piece;
    Outcome opening;  // why the opening failed
    luseamless_status status = LUSEAMLESS_OK;
    std::string reason;  // of status; empty for its own text
};

namespace {

// Runs call on the handle and leaves the status with its reason there. An allocation that fails
// inside is the status LUSEAMLESS_ERROR_OUT_OF_MEMORY.
template <typename Call>
luseamless_status OnHandle(luseamless* handle, Call call) {
    // Without a handle there is nowhere to leave a status, so the caller gets it only as the
    // return value.
    if (handle == nullptr) {
        return LUSEAMLESS_ERROR_NULL_ARGUMENT;
    }
    // Cleared before the call, so that an allocation failure does not leave the previous call's
    // text beside the new status. This also ends the life of a text luseamless_error returned
    // earlier.
    handle->reason.clear();
    try {
        Outcome outcome = call(handle->piece);
        handle->status = outcome.status;
        handle->reason = std::move(outcome.reason);
    } catch (const std::bad_alloc&) {
        // The reason stays empty, so reporting the failure needs no further allocation.
        handle->status = LUSEAMLESS_ERROR_OUT_OF_MEMORY;
    }
    return handle->status;
}

// The same for a call on the opened piece: refused on a handle whose opening failed.
template <typename Call>
luseamless_status OnPiece(luseamless* handle, Call call) {
    // The check runs inside OnHandle, so the refusal itself is recorded on the handle like any
    // other outcome.
    return OnHandle(handle, [&](PieceReader& piece) {
        if (!piece.Opened()) {
            return Outcome{LUSEAMLESS_ERROR_WRONG_ORDER,
                           "no playlist is open: " + handle->opening.reason};
        }
        return call(piece);
    });
}

// The same for a setting, which only a piece not yet read or sought takes.
template <typename Call>
luseamless_status OnUntouchedPiece(luseamless* handle, Call call) {
    return OnPiece(handle, [&](PieceReader& piece) {
        // A read of capacity 0 or a seek refused for its range already counts as touching. A read
        // refused for a null pointer does not, as it never reaches the piece.
        if (piece.Touched()) {
            return Outcome{LUSEAMLESS_ERROR_WRONG_ORDER,
                           "the piece is being played: its length and fade are set before the "
                           "first read or seek"};
        }
        return call(piece);
    });
}

// Carries no text, so luseamless_error falls back to the status's own. The lambdas return it by
// value, which gives them the same return type as Outcome{}.
const Outcome kNullArgument{LUSEAMLESS_ERROR_NULL_ARGUMENT, {}};

// The meta-information entries that the filter's lookup finds, in the order of their names.
std::vector<const std::pair<const std::string, std::string>*> FoundMetaInfo(
    const ScalableAudioDocument& document) {
    // Pointers to the table's own entries, not copies: luseamless_meta_at hands out their strings
    // after this vector is gone.
    std::vector<const std::pair<const std::string, std::string>*> found;
    for (const auto& entry : document.MetaInfoTable) {
        // With no buffer the lookup serves only as a test; a negative result means not found.
        if (document.LookupMetaInfo(entry.first.c_str(), nullptr, 0) >= 0) {
            found.push_back(&entry);
        }
    }
    return found;
}

}  // namespace

extern "C" {

const char* luseamless_version(void) {
    return LUSEAMLESS_VERSION;
}

// The caller gets a handle even when the playlist cannot be opened, so that luseamless_error can
// tell why; that handle must be closed too. Only a null argument or a failed allocation of the
// handle itself leaves none.
luseamless_status luseamless_open(const char* path, luseamless** handle) {
    if (handle == nullptr) {
        return LUSEAMLESS_ERROR_NULL_ARGUMENT;
    }
    *handle = nullptr;
    if (path == nullptr) {
        return LUSEAMLESS_ERROR_NULL_ARGUMENT;
    }
    luseamless* opened = new (std::nothrow) luseamless;
    if (opened == nullptr) {
        return LUSEAMLESS_ERROR_OUT_OF_MEMORY;
    }
    *handle = opened;
    return OnHandle(opened, [&](PieceReader& piece) {
        // Stored first and returned as a copy: OnHandle moves the reason out of what it receives,
        // and opening must keep its own.
        opened->opening = piece.Open(path);
        return opened->opening;
    });
}

luseamless_status luseamless_close(luseamless* handle) {
    if (handle == nullptr) {
        return LUSEAMLESS_ERROR_NULL_ARGUMENT;
    }
    // Also frees the texts held in the handle, so pointers from luseamless_error into it end here.
    delete handle;
    return LUSEAMLESS_OK;
}

// Does not go through OnHandle, so asking for the text changes neither status nor reason. The
// pointer may lead into the handle and then lasts until the next call that clears the reason.
const char* luseamless_error(const luseamless* handle) {
    if (handle == nullptr) {
        return luseamless_status_text(LUSEAMLESS_ERROR_NULL_ARGUMENT);
    }
    return handle->reason.empty() ? luseamless_status_text(handle->status) : handle->reason.c_str();
}

luseamless_status luseamless_set_duration(luseamless* handle, int64_t duration) {
    return OnUntouchedPiece(handle,
                            [&](PieceReader& piece) { return piece.SetDuration(duration); });
}

luseamless_status luseamless_set_fade(luseamless* handle, int64_t fade) {
    return OnUntouchedPiece(handle, [&](PieceReader& piece) { return piece.SetFade(fade); });
}

luseamless_status luseamless_format(luseamless* handle, uint32_t* channels, uint32_t* sample_rate) {
    return OnPiece(handle, [&](PieceReader& piece) {
        // Tested after the opened check, so a handle whose opening failed reports that first. The
        // outputs are written only on success.
        if (channels == nullptr || sample_rate == nullptr) {
            return kNullArgument;
        }
        *channels = piece.Channels();
        *sample_rate = piece.SampleRate();
        return Outcome{};
    });
}

luseamless_status luseamless_length(luseamless* handle, int64_t* frames, int64_t* time) {
    return OnPiece(handle, [&](PieceReader& piece) {
        if (frames == nullptr || time == nullptr) {
            return kNullArgument;
        }
        *frames = piece.LengthFrames();
        *time = piece.Length();
        return Outcome{};
    });
}

luseamless_status luseamless_position(luseamless* handle, int64_t* frame, int64_t* time) {
    return OnPiece(handle, [&](PieceReader& piece) {
        if (frame == nullptr || time == nullptr) {
            return kNullArgument;
        }
        *frame = piece.Position();
        *time = FramesToTime(piece.Position(), piece.SampleRate());
        return Outcome{};
    });
}

// capacity and *read count frames, not values: a stereo read of capacity 1024 needs room for 2048
// values. *read is left alone when the handle or a pointer is refused.
luseamless_status luseamless_read_s16(luseamless* handle, int16_t* frames, size_t capacity,
                                      size_t* read) {
    return OnPiece(handle, [&](PieceReader& piece) {
        if (frames == nullptr || read == nullptr) {
            return kNullArgument;
        }
        return piece.Read(frames, capacity, *read);
    });
}

// The pointer type selects the float overload. Both formats draw on the same position, so a caller
// may switch between them from one read to the next.
luseamless_status luseamless_read_float(luseamless* handle, float* frames, size_t capacity,
                                        size_t* read) {
    return OnPiece(handle, [&](PieceReader& piece) {
        if (frames == nullptr || read == nullptr) {
            return kNullArgument;
        }
        return piece.Read(frames, capacity, *read);
    });
}

// A time equal to the length is accepted; the next read with room for a frame then returns
// LUSEAMLESS_END.
luseamless_status luseamless_seek_time(luseamless* handle, int64_t time) {
    return OnPiece(handle, [&](PieceReader& piece) { return piece.SeekTime(time); });
}

luseamless_status luseamless_seek_frame(luseamless* handle, int64_t frame) {
    return OnPiece(handle, [&](PieceReader& piece) { return piece.SeekFrame(frame); });
}

luseamless_status luseamless_entry_count(luseamless* handle, size_t* count) {
    return OnPiece(handle, [&](PieceReader& piece) {
        if (count == nullptr) {
            return kNullArgument;
        }
        *count = piece.Engine().Arranged().entries.size();
        return Outcome{};
    });
}

luseamless_status luseamless_entry_at(luseamless* handle, size_t index, luseamless_entry* entry) {
    return OnPiece(handle, [&](PieceReader& piece) {
        if (entry == nullptr) {
            return kNullArgument;
        }
        const std::vector<ArrangedEntry>& entries = piece.Engine().Arranged().entries;
        // The index is unsigned, so one bound is enough: with 3 entries, 0 to 2 pass.
        if (index >= entries.size()) {
            return Outcome{LUSEAMLESS_ERROR_OUT_OF_RANGE,
                           "the piece has " + std::to_string(entries.size()) + " entries"};
        }
        const ArrangedEntry& arranged = entries[index];
        const auto& samples = piece.Engine().Document().SampleTable;
        const auto sample = samples.find(arranged.sampleId);
        entry->sample_id = arranged.sampleId;
        entry->start = arranged.start;
        entry->duration = arranged.duration;
        // An id without a sample gives an empty name, not an error. Otherwise the pointer leads
        // into the document's table, and the caller must not free it.
        entry->file = sample == samples.end() ? "" : sample->second.c_str();
        return Outcome{};
    });
}

luseamless_status luseamless_meta(luseamless* handle, const char* name, const char** value) {
    return OnPiece(handle, [&](PieceReader& piece) {
        if (name == nullptr || value == nullptr) {
            return kNullArgument;
        }
        const ScalableAudioDocument& document = piece.Engine().Document();
        // The filter's lookup decides which entries there are.
        if (document.LookupMetaInfo(name, nullptr, 0) < 0) {
            // *value keeps what it held, so callers have to look at the status before using it.
            return Outcome{LUSEAMLESS_NOT_FOUND, {}};
        }
        *value = document.MetaInfoTable.at(name).c_str();
        return Outcome{};
    });
}

// Counts what the lookup finds, not the table's size, so that the count matches the indexes
// luseamless_meta_at accepts.
luseamless_status luseamless_meta_count(luseamless* handle, size_t* count) {
    return OnPiece(handle, [&](PieceReader& piece) {
        if (count == nullptr) {
            return kNullArgument;
        }
        *count = FoundMetaInfo(piece.Engine().Document()).size();
        return Outcome{};
    });
}

luseamless_status luseamless_meta_at(luseamless* handle, size_t index, const char** name,
                                     const char** value) {
    return OnPiece(handle, [&](PieceReader& piece) {
        if (name == nullptr || value == nullptr) {
            return kNullArgument;
        }
        // Built anew for each call, from the same function as the count; going through all entries
        // by index repeats the whole lookup each time.
        const auto found = FoundMetaInfo(piece.Engine().Document());
        if (index >= found.size()) {
            return Outcome{
                LUSEAMLESS_ERROR_OUT_OF_RANGE,
                "the playlist has " + std::to_string(found.size()) + " meta-information entries"};
        }
        *name = found[index]->first.c_str();
        *value = found[index]->second.c_str();
        return Outcome{};
    });
}

}  // extern "C"
