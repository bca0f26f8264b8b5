// Placeholder until the terminal backend lands: the terminal helper replaces this file.
int main() { return 1; }
