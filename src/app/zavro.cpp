/*
 * Runs the program's phases in sequence; only start-up receives the arguments.
 */
#include "app/zavro.h"

#include "app/shutdown.h"
#include "app/startup.h"
#include "panel/mainloop.h"

void RunZavro(const std::vector<std::string>& args) {
  StartUp(args);
  MainLoop();
  Shutdown();
}
