#pragma once

// Makes the fonts shipped inside the program (DejaVu Sans, regular and bold,
// from resources/fonts/) available under their own family name, so that what
// is drawn in that family, the boleto above all, comes out the same on every
// machine, whether its system has the family or not. Called once the
// application object exists, before anything is drawn.
void InstalarFontesDoPrograma();
