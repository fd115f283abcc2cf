#include "port/ProgramEntry.h"

int main(int argc, char** argv) { return cfg::ProgramMain(argc, argv); }
