// The floor for a process start: a C++ program that only writes one line.
#include <iostream>

int main() {
    std::cout << "ready\n";
    return 0;
}
