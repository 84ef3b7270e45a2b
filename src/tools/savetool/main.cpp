/*
 * Passes the process's arguments and standard streams to SaveTool::Run and returns its status.
 */
#include "tools/savetool/SaveTool.h"

#include <iostream>

int main(int argc, char** argv)
{
    return SaveTool::Run(argc, argv, std::cin, std::cout, std::cerr);
}
