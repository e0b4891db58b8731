#include "startup/startup.h"

// The program reads no command line.
int main() { tarvix::startup::run(); }
