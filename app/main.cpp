#include <cstdio>

int main()
{
    std::puts("stampora: the window is not built yet.");
    return 1;
}
