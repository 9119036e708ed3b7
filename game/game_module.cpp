// Keeps the game library non-empty while its areas are being written.
namespace pelko {
int game_module_anchor = 0;
}
