#pragma once
// While a file import holds its transaction open on the program's
// connection, or long work writes on a connection of its own, the main loop
// takes no received message and refreshes no view: a message decoded in the
// middle would join the import's transaction and be lost with it when the
// import is rolled back, or wait for the work's write lock. Received
// messages stay queued and are decoded after the import or the work.
class Importsperre {
public:
    Importsperre();
    ~Importsperre();
    Importsperre(const Importsperre &) = delete;
    Importsperre &operator=(const Importsperre &) = delete;

    // True while any Importsperre exists.
    static bool aktiv();
};
