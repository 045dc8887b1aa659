// Linked with every object of one widget-free library and nothing that has widgets: the link
// fails when the library uses a widget.
int main() { return 0; }
