// Under LeakSanitizer: fontconfig keeps a few blocks of its configuration until the process
// ends (Qt loads it for the offscreen platform's fonts); they are the system library's, not
// ours. The sanitizer runtime asks this function for its suppressions.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
