// LeakSanitizer's suppressions for this test: fontconfig, which Qt loads for the offscreen
// platform's fonts, holds some of its configuration until the process ends. That memory is the
// system library's; everything of ours is still checked.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
