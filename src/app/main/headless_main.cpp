// Headless run of the client: exercises every layer that exists without a
// screen and prints what it did.
#include <cstdio>

int main()
{
    std::printf("korvane headless: nothing to run yet\n");
    return 0;
}
