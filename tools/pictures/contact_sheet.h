// The contact sheet: every picture of the data folder as a labelled
// thumbnail on one JPEG, each shown in the proportions the show displays it
// at (the textures themselves are square or 2:1 and get stretched).
//
// Invariant: it reads the files back from the data folder, so it shows what
// was written, and it fails (returns false) if any picture is missing.
#pragma once

#include <string>

bool contact_sheet_write(const std::string &data_dir, const std::string &path);
