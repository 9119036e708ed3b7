// Leaks inside system libraries that the audio tests reach, told to the leak checker:
// - libsndfile 1.2.0 loses its Vorbis header state when an Ogg file ends inside its headers (a
//   plain C program that opens such a file shows the same); the damaged-file tests do that.
// - libdbus keeps a buffer from the session-bus lookup that SDL's audio start makes when a
//   display is set (as under Xvfb), even after SDL_Quit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:vorbis_info_init\nleak:libdbus-1.so\n";
}
