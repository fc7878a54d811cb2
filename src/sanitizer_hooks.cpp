// Built into both programs only with the sanitizers: ncurses never hands back
// the screen record a failed newterm made, and the program ends at once then,
// so the leak checker is told of that one allocation and stays quiet about it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:new_prescr\n";
}

extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
