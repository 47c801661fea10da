#include "app/zavro.h"
#include "platform/command.h"
#include "platform/files.h"

int main(int argc, char** argv) {
  // Long file work shows its progress after 300 ms and can be stopped.
  ShowWorkProgress(300);
  RunZavro(ProgramArguments(argc, argv));
  return 0;
}
