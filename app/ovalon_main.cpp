#include <cstdio>
int main() { std::puts("ovalon"); return 0; }
