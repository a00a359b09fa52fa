// Keeps the shared bench library non-empty before the first helper lands.
