// Linked with one layer of the service whole and nothing above it: the link fails when that layer calls into
// a layer that builds on it.
int main() { return 0; }
