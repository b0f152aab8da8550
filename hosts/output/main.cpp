#include "hosts/common/HostShell.h"

const wchar_t* const kHostStem = L"pipe32kvo";

int main(int argc, char** argv) { return runHost(joinArguments(argc, argv)); }
