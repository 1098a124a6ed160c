// Leak reports the fuzz executables and their replay test leave out.
//
// OpenSSL keeps a random generator and an error queue per thread that calls it, and frees them
// when the thread ends. The server the fuzz entries keep for the whole process is torn down at exit
// in an order that can leave that state of its worker threads unfreed. It is held inside the
// library, once per thread, and never grows with the inputs. The quick unwinder stops inside
// libcrypto, so the library is the only name the reports carry.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libcrypto.so\n";
}
