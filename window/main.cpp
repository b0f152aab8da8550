/*
 * Entry point: passes the arguments to the editor and returns its result.
 */
#include "component/EditorProgram.h"

int main(int argc, char** argv) { return Component::runEditor(argc, argv); }
