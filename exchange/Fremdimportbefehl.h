#pragma once
// The menu command that takes a customer's measurement database over into
// the selected area (Fremdimport.h), for the main window's exchange
// services. Outside the namespace exchange, which cannot meet the services'
// exchange() in one file.
#include <QString>

// Import_FremdDatenbank(importPfad, bereichId) of Fremdimport.h.
void Fremddatenbank_Importieren(const QString &importPfad, qint32 bereichId);
