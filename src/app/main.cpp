#include "app/zavro.h"
#include "platform/files.h"

int main(int argc, char** argv) {
  RunZavro(ProgramArguments(argc, argv));
  return 0;
}
