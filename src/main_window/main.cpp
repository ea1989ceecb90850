/*
 * Builds the program and its window, then runs the event loop until exit.
 */
#include "main_window/program.h"

int main(int argc, char *argv[])
{
    const Program quibbet(argc, argv);
    return QApplication::exec();
}
