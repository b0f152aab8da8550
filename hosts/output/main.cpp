/*
 * Runs the output host: with the pipe handles runHost supplies, one client serves the editor's
 * commands until processPipe returns.
 */
#include "hosts/common/HostShell.h"
#include "hosts/output/OutputPipe32Client.h"

const wchar_t* const kHostStem = L"pipe32kvo";

int main(int argc, char** argv) {
  return runHost(joinArguments(argc, argv), [](const HostHandles& handles) {
    Plugin::OutputPipe32Client client(handles.read, handles.write);
    client.processPipe();
  });
}
