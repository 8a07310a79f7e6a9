/*
 * Runs the command line on the standard streams and returns its exit status.
 */
#include "app/cli.h"

#include <iostream>

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    return bidmoor::RunCli(argc, argv, std::cout, std::cerr);
}
