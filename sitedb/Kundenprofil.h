#pragma once
// Predicates over the customer-profile key `KundenProfil` (sitedb/Globals.h).
// The key is compared exactly and case-sensitively; an empty or unknown key
// gives the standard behaviour. The texts searched are the area name, object
// name and object comment of the selection the caller passes (the one its
// view or report stands for).

struct Selection;

// True for the profile DRM when the area name, object name or object comment
// of `sel` contains "TANK" (compared upper-cased, also inside a longer word).
bool IsTankAnlage(const Selection &sel);
// True for the profile ZEB when one of those texts contains "LKS".
bool IsLKSAnlage(const Selection &sel);
// `b` for the profiles QAF and QAFGAS and for a tank installation, else `a`.
int Get_KundenWert(int a, int b, const Selection &sel);

// Reads the key from the per-user store (program "Corvane", section
// "Settings", key "KundenProfil") into `KundenProfil`, as stored. Called once
// at start-up, before the database is opened.
void Lade_KundenProfil();
