#pragma once
// While a file import holds its transaction open on the program's
// connection, the main loop takes no received message and refreshes no view:
// a message decoded in the middle would join the import's transaction and be
// lost with it when the import is rolled back. Received messages stay queued
// and are decoded after the import.
class Importsperre {
public:
    Importsperre();
    ~Importsperre();
    Importsperre(const Importsperre &) = delete;
    Importsperre &operator=(const Importsperre &) = delete;

    // True while any Importsperre exists.
    static bool aktiv();
};
