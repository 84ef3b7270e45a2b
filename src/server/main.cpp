/*
 * Hands the command line to ServerCommands::Run and exits with its result.
 */
#include "ServerCommands.h"

int main(int argc, char** argv)
{
    return ServerCommands::Run(argc, argv);
}
