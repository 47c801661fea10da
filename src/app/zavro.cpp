#include "app/zavro.h"

void RunZavro(const std::vector<std::string>&) {}
