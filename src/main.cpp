#include "command.h"

int main(int argc, char** argv) { return listprep::run_command(argc, argv); }
