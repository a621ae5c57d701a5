#include "cli/Quint.h"
#include "pc/Dos.h"

int main(int argc, char** argv) {
    runQuint(argc, argv);
    dos::exit(0);
}
