#include "window/Application.h"

int main(int argc, char** argv) { return Window::Application::run(argc, argv); }
