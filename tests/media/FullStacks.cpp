// The player's leaks inside Qt Multimedia are told apart from ours only by
// a frame deep in their stacks (the suppression "QVideoWindow"): this suite
// records whole stacks at every allocation, which the fast unwinder cuts at
// the first library frame.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
#endif
