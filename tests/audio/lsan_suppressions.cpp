// libsndfile 1.2.0 loses its Vorbis header state when an Ogg file ends inside its headers
// (a plain C program that opens such a file shows the same leak). The damaged-file tests do
// exactly that, so the leak checker is told about this one library leak.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:vorbis_info_init\n";
}
