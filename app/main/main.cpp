/*
 * Runs HalvMain with default options and returns its exit code.
 */
#include "app/halvmain.h"

int main(int argc, char** argv) { return HalvMain(argc, argv); }
