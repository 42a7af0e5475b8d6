/* luseamless-sdl: plays a LuSeamless playlist on the default audio device through SDL2.
 *
 *     luseamless-sdl PLAYLIST [-d SECONDS] [-f SECONDS] [-s SECONDS]
 *
 * The options are luseamless-wav's. SDL's audio thread reads the piece in its callback; the
 * main thread leaves the handle alone from the moment the device runs until it is closed, so
 * that the calls on the handle never overlap (a host that seeks while playing takes
 * SDL_LockAudioDevice around the call). SDL_AUDIODRIVER=disk with SDL_DISKAUDIOFILE=FILE and
 * SDL_DISKAUDIODELAY=0 writes what would be played to FILE, as fast as it is decoded.
 */
#include <SDL.h>
#include <luseamless.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct Playback {
    luseamless* piece;
    uint32_t channels;
    int ended;                /* the callback's own: it has seen the end */
    luseamless_status ending; /* how the stream ended */
    SDL_sem* over;            /* posted once it has */
};

static void Usage(void) {
    fprintf(stderr, "usage: luseamless-sdl PLAYLIST [-d SECONDS] [-f SECONDS] [-s SECONDS]\n");
    exit(2);
}

static int64_t Units(const char* text) {
    char* end = NULL;
    const double seconds = strtod(text, &end);
    if (end == text || *end != '\0' || !isfinite(seconds)) {
        fprintf(stderr, "luseamless-sdl: %s is no time in seconds\n", text);
        exit(2);
    }
    return (int64_t)floor(seconds * (double)LUSEAMLESS_UNITS_PER_SECOND);
}

/* SDL's audio thread: the next frames of the piece, silence once it has ended. */
static void SDLCALL FillAudio(void* userdata, Uint8* stream, int bytes) {
    struct Playback* playback = userdata;
    const size_t capacity = (size_t)bytes / (sizeof(int16_t) * playback->channels);
    size_t read = 0;
    if (!playback->ended) {
        const luseamless_status status =
            luseamless_read_s16(playback->piece, (int16_t*)stream, capacity, &read);
        /* A short read is followed by the one that tells how the stream ended. */
        if (status != LUSEAMLESS_OK) {
            playback->ended = 1;
            playback->ending = status;
            SDL_SemPost(playback->over);
        }
    }
    const size_t played = read * sizeof(int16_t) * playback->channels;
    memset(stream + played, 0, (size_t)bytes - played);
}

static int Fail(const char* what) {
    fprintf(stderr, "luseamless-sdl: %s\n", what);
    return 1;
}

/* Plays the opened piece to its end. */
static int Play(luseamless* piece) {
    struct Playback playback = {piece, 0, 0, LUSEAMLESS_OK, NULL};
    uint32_t rate = 0;
    if (luseamless_format(piece, &playback.channels, &rate) != LUSEAMLESS_OK) {
        return Fail(luseamless_error(piece));
    }
    if (SDL_Init(SDL_INIT_AUDIO) != 0) {
        return Fail(SDL_GetError());
    }
    playback.over = SDL_CreateSemaphore(0);
    if (playback.over == NULL) {
        const int failed = Fail(SDL_GetError());
        SDL_Quit();
        return failed;
    }
    SDL_AudioSpec wanted;
    SDL_zero(wanted);
    wanted.freq = (int)rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = (Uint8)playback.channels;
    wanted.samples = 4096;
    wanted.callback = FillAudio;
    wanted.userdata = &playback;
    /* Without allowed changes SDL converts to what the device takes. */
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(NULL, 0, &wanted, NULL, 0);
    if (device == 0) {
        const int failed = Fail(SDL_GetError());
        SDL_DestroySemaphore(playback.over);
        SDL_Quit();
        return failed;
    }
    SDL_PauseAudioDevice(device, 0);
    SDL_SemWait(playback.over);
    /* The device plays what it holds before it closes. */
    SDL_Delay((Uint32)(1000 * wanted.samples / rate + 1));
    SDL_CloseAudioDevice(device);
    SDL_DestroySemaphore(playback.over);
    SDL_Quit();
    if (playback.ending != LUSEAMLESS_END) {
        return Fail(luseamless_error(piece));
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 2 || (argc - 2) % 2 != 0) {
        Usage();
    }
    luseamless* piece = NULL;
    luseamless_status status = luseamless_open(argv[1], &piece);
    int64_t start = 0;
    for (int i = 2; i < argc && status == LUSEAMLESS_OK; i += 2) {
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
    if (status == LUSEAMLESS_OK && start != 0) {
        status = luseamless_seek_time(piece, start);
    }
    const int result = status == LUSEAMLESS_OK ? Play(piece) : Fail(luseamless_error(piece));
    luseamless_close(piece);
    return result;
}
