/*
 * Input host entry point. The client lives inside serve, so it is torn down before runHost logs.
 */
#include "hosts/common/HostShell.h"
#include "hosts/input/InputPipe32Client.h"

const wchar_t* const kHostStem = L"pipe32kvi";

int main(int argc, char** argv) {
  return runHost(joinArguments(argc, argv), [](const HostHandles& handles) {
    Plugin::InputPipe32Client client(handles.read, handles.write);
    client.processPipe();
  });
}
