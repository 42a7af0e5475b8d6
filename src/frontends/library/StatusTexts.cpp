// The fixed text of every status.

#include "luseamless.h"

// Maps a status to a string literal, so the pointer stays valid for the life of the program and
// the caller must not free it. No text depends on an earlier call or an open handle, and two calls
// with one status give the same words. The switch has no default, which lets a compiler that
// checks enumerations point out a status added without a text.
extern "C" const char* luseamless_status_text(luseamless_status status) {
    switch (status) {
        case LUSEAMLESS_OK:
            return "success";
        case LUSEAMLESS_END:
            return "the stream has ended";
        case LUSEAMLESS_NOT_FOUND:
            return "the playlist has no such meta-information entry";
        case LUSEAMLESS_ERROR_NULL_ARGUMENT:
            return "a pointer argument is NULL";
        case LUSEAMLESS_ERROR_INVALID_ARGUMENT:
            return "an argument has a value the call does not take";
        case LUSEAMLESS_ERROR_WRONG_ORDER:
            return "the call does not fit the handle's state";
        case LUSEAMLESS_ERROR_OUT_OF_MEMORY:
            return "out of memory";
        case LUSEAMLESS_ERROR_DECODER_LIBRARY:
            return "the decoder library is missing or unusable";
        case LUSEAMLESS_ERROR_PLAYLIST_UNREADABLE:
            return "the playlist cannot be read";
        case LUSEAMLESS_ERROR_PLAYLIST_REFUSED:
            return "the playlist is refused";
        case LUSEAMLESS_ERROR_SAMPLE_FILE:
            return "a sample file cannot be played";
        case LUSEAMLESS_ERROR_LENGTH_NOT_COVERED:
            return "the sequences cannot fill the length";
        case LUSEAMLESS_ERROR_NO_STREAM_FORMAT:
            return "the intro's first frame declares no stream format";
        case LUSEAMLESS_ERROR_OUT_OF_RANGE:
            return "the position or index lies outside the piece";
        case LUSEAMLESS_ERROR_SEEK:
            return "the piece cannot be played from there";
        case LUSEAMLESS_ERROR_PLAYBACK:
            return "a sample file cannot be decoded";
    }
    // Reached for a number that matches no case, which a C caller can pass, so the result is never
    // null.
    return "unknown status";
}
