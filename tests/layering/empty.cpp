// Compiled with one layer's include path and one header forced in before it
// (tests/layering/CMakeLists.txt): whether that header may be included there.
