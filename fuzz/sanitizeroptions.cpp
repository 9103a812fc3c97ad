// The sanitizer runtime's defaults for the fuzz targets and the corpus
// writer (ASAN_OPTIONS from the environment come on top of them).
//
// Up to clang 16 the runtime's hook on __tls_get_addr sizes a dynamic TLS
// block (that of a library loaded later, such as libjpeg under Qt's JPEG
// image plugin) from a header glibc stopped writing in 2.25. A block that
// happens to start 16 bytes into a page gets the allocator's chunk header
// read as that header, and the leak check at exit then scans a range that
// is not memory and dies ("Tracer caught signal 11", a bogus DTLS range in
// its log). Which block lands there depends only on the allocations made
// before the library is loaded. Every other such block is given size 0 and
// never scanned, so leaving the hook out costs the leak check nothing; the
// static TLS of every thread is still scanned. Newer runtimes ask their
// allocator for the block's extent and keep the hook.

#if defined(__clang__) && __clang_major__ < 17
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
#endif
