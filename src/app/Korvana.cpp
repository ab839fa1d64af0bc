#include "UProgramEntry.h"

int main(int argc, char** argv) { return KorvanaMain(argc, argv); }
