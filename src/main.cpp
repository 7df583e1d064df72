/*
 * Starts the application; main itself returns 0 once run() returns.
 */
#include "app/run.h"

int main() { veskor::app::run(); }
