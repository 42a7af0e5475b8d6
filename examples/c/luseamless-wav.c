/* luseamless-wav: renders a LuSeamless playlist to a 16-bit WAV file through libluseamless, the
 * same file that `luseamless render` writes.
 *
 *     luseamless-wav PLAYLIST OUT.wav [-d SECONDS] [-f SECONDS] [-s SECONDS]
 *
 * -d sets the length (0 or less keeps the playlist's default), -f the fade-out (0: none), -s
 * where the file begins in the piece.
 */
#include <luseamless.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kFramesPerRead = 65536 };

static void Usage(void) {
    fprintf(stderr,
            "usage: luseamless-wav PLAYLIST OUT.wav [-d SECONDS] [-f SECONDS] [-s SECONDS]\n");
    exit(2);
}

/* Seconds to the library's units, rounded down as the tool rounds them. */
static int64_t Units(const char* text) {
    char* end = NULL;
    const double seconds = strtod(text, &end);
    if (end == text || *end != '\0' || !isfinite(seconds)) {
        fprintf(stderr, "luseamless-wav: %s is no time in seconds\n", text);
        exit(2);
    }
    return (int64_t)floor(seconds * (double)LUSEAMLESS_UNITS_PER_SECOND);
}

static int Fail(const char* what) {
    fprintf(stderr, "luseamless-wav: %s\n", what);
    return 1;
}

static void PutLittleEndian(unsigned char* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        at[i] = (unsigned char)(value >> (8 * i));
    }
}

/* The 44-byte header of a PCM WAV file holding dataBytes. */
static int WriteHeader(FILE* file, uint32_t channels, uint32_t rate, uint32_t dataBytes) {
    unsigned char header[44];
    memcpy(header, "RIFF", 4);
    PutLittleEndian(header + 4, 36 + dataBytes, 4);
    memcpy(header + 8, "WAVEfmt ", 8);
    PutLittleEndian(header + 16, 16, 4);
    PutLittleEndian(header + 20, 1, 2); /* PCM */
    PutLittleEndian(header + 22, channels, 2);
    PutLittleEndian(header + 24, rate, 4);
    PutLittleEndian(header + 28, rate * channels * 2, 4);
    PutLittleEndian(header + 32, channels * 2, 2);
    PutLittleEndian(header + 34, 16, 2);
    memcpy(header + 36, "data", 4);
    PutLittleEndian(header + 40, dataBytes, 4);
    return fwrite(header, 1, sizeof header, file) == sizeof header;
}

/* Writes the values in little-endian byte order, as a WAV file holds them. */
static int WriteValues(FILE* file, int16_t* values, size_t count) {
    const uint16_t one = 1;
    if (*(const unsigned char*)&one != 1) {
        for (size_t i = 0; i < count; ++i) {
            const uint16_t v = (uint16_t)values[i];
            values[i] = (int16_t)(uint16_t)((v >> 8) | (v << 8));
        }
    }
    return fwrite(values, sizeof *values, count, file) == count;
}

/* Plays the opened piece into the file; the reason for a failure goes to stderr. */
static int Render(luseamless* piece, FILE* file) {
    uint32_t channels = 0;
    uint32_t rate = 0;
    if (luseamless_format(piece, &channels, &rate) != LUSEAMLESS_OK) {
        return Fail(luseamless_error(piece));
    }
    int16_t* values = malloc(sizeof *values * kFramesPerRead * channels);
    if (values == NULL) {
        return Fail("out of memory");
    }
    uint64_t dataBytes = 0;
    size_t read = 0;
    luseamless_status status = LUSEAMLESS_OK;
    int written = WriteHeader(file, channels, rate, 0);
    while (written &&
           (status = luseamless_read_s16(piece, values, kFramesPerRead, &read)) == LUSEAMLESS_OK) {
        written = WriteValues(file, values, read * channels);
        dataBytes += read * channels * sizeof *values;
    }
    free(values);
    if (!written) {
        return Fail("cannot write the WAV file");
    }
    if (status != LUSEAMLESS_END) {
        return Fail(luseamless_error(piece));
    }
    if (dataBytes > UINT32_MAX - 36) {
        return Fail("the piece is too long for a WAV file");
    }
    if (fseek(file, 0, SEEK_SET) != 0 || !WriteHeader(file, channels, rate, (uint32_t)dataBytes)) {
        return Fail("cannot write the WAV file");
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 3 || (argc - 3) % 2 != 0) {
        Usage();
    }
    luseamless* piece = NULL;
    if (luseamless_open(argv[1], &piece) != LUSEAMLESS_OK) {
        const int failed = Fail(luseamless_error(piece));
        luseamless_close(piece);
        return failed;
    }
    luseamless_status status = LUSEAMLESS_OK;
    int64_t start = 0;
    for (int i = 3; i < argc && status == LUSEAMLESS_OK; i += 2) {
        const int64_t units = Units(argv[i + 1]);
        if (strcmp(argv[i], "-d") == 0) {
            status = units > 0 ? luseamless_set_duration(piece, units) : LUSEAMLESS_OK;
        } else if (strcmp(argv[i], "-f") == 0) {
            status = luseamless_set_fade(piece, units);
        } else if (strcmp(argv[i], "-s") == 0) {
            start = units;
        } else {
            Usage();
        }
    }
    /* The start last: a seek fixes the length and the fade. */
    if (status == LUSEAMLESS_OK && start != 0) {
        status = luseamless_seek_time(piece, start);
    }
    int result = 1;
    if (status != LUSEAMLESS_OK) {
        Fail(luseamless_error(piece));
    } else {
        FILE* file = fopen(argv[2], "wb");
        if (file == NULL) {
            Fail("cannot create the WAV file");
        } else {
            result = Render(piece, file);
            if (fclose(file) != 0 && result == 0) {
                result = Fail("cannot write the WAV file");
            }
            if (result != 0) {
                remove(argv[2]);
            }
        }
    }
    luseamless_close(piece);
    return result;
}
