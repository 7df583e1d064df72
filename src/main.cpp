#include "shell/app/run.h"

int main() { veskor::shell::run(); }
