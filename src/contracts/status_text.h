// core_host's status catalogue: the exact French texts and the builders of
// each message's fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "contracts/status_json.h"

// Stage words go into the "stage" field of stageStatus, each beside the text that describes it. As
// inline constants they can be included in many source files and still have a single definition.
inline constexpr const char kStageLoadDll[] = "load-dll";
inline constexpr const char kStageCoreInit[] = "core-init";
inline constexpr const char kStageLoadContent[] = "load-content";
inline constexpr const char kTextLoadDll[] = "Chargement du core DOSBox Pure…";
inline constexpr const char kTextCoreInit[] = "Initialisation du core…";
inline constexpr const char kTextLoadContent[] = "Chargement du jeu DOS…";
// Set by coreStatus itself, so its callers pass only the library and version.
inline constexpr const char kTextCoreLoaded[] = "Moteur Libretro chargé";
// Sent by runningStatus whether or not save states are available; the saveStates flag carries that
// difference.
inline constexpr const char kTextRunning[] = "Moteur Libretro natif actif";
inline constexpr const char kTextShutdown[] = "Le core demande la fermeture";
inline constexpr const char kTextStopped[] = "Moteur arrêté";
inline constexpr const char kTextCrashed[] = "Le core a planté";
inline constexpr const char kTextCoreExited[] = "Le core a mis fin au processus";
// Ends with a colon and a space, so the reason is appended directly. One side of the + must be a
// std::string, since two character arrays cannot be added.
inline constexpr const char kTextLoadFailedPrefix[] = "Impossible de charger le core: ";
inline constexpr const char kTextContentRefused[] = "Le core a refusé le contenu DOS.";
inline constexpr const char kTextNoSaveSupport[] = "Core sans support save-state";
inline constexpr const char kTextBadStateSize[] = "Taille de save-state invalide";
inline constexpr const char kTextSerializeFailed[] = "retro_serialize a échoué";
inline constexpr const char kTextNoLoadSupport[] = "Core sans support load-state";
inline constexpr const char kTextStateFileEmpty[] = "Fichier de save-state introuvable";
inline constexpr const char kTextUnserializeFailed[] = "retro_unserialize a échoué";
// Reasons of a refused disc command.
inline constexpr const char kTextNoDiscControl[] = "Le core n'a pas de contrôle de disque";
inline constexpr const char kTextDiscIndexMissing[] = "Index de disque manquant";
inline constexpr const char kTextDiscIndexInvalidPrefix[] = "Index de disque invalide: ";
// The offending value follows the prefix: with "5" the player reads "Index de disque hors limites:
// 5".
inline constexpr const char kTextDiscIndexOutOfRangePrefix[] = "Index de disque hors limites: ";
inline constexpr const char kTextDiscPathMissing[] = "Chemin de disque manquant";
inline constexpr const char kTextDiscFileMissingPrefix[] = "Fichier introuvable: ";
inline constexpr const char kTextDiscNotAFilePrefix[] = "Ce n'est pas un fichier: ";
inline constexpr const char kTextDiscEjectRefused[] = "Le core a refusé d'ouvrir le lecteur";
inline constexpr const char kTextDiscInsertRefused[] = "Le core a refusé de fermer le lecteur";
inline constexpr const char kTextDiscIndexRefused[] = "Le core a refusé de changer de disque";
inline constexpr const char kTextDiscAddRefused[] = "Le core a refusé d'ajouter le disque";

// The builders return maps that stay valid after their arguments are gone, since the texts are
// copied.
StatusFields stageStatus(const char* stage, const char* message);
StatusFields errorStatus(const std::string& message);
StatusFields coreStatus(const std::string& library, const std::string& version);
// `aspect` stays a float on purpose of its printed form: 4/3 gives 1.3333334, where a double
// holding the same value would give 1.3333333730697632. A NaN or infinity in aspect, fps or
// sampleRate is accepted here and makes encodeStatusJson return false.
StatusFields avStatus(uint32_t width, uint32_t height, float aspect, double fps, double sampleRate);
StatusFields geometryStatus(uint32_t width, uint32_t height, float aspect);
StatusFields runningStatus(bool saveStates);
StatusFields messageStatus(const char* state, const char* message);  // shutdown, stopped
StatusFields stateSavedStatus(const std::string& path, uint64_t bytes);
StatusFields stateLoadedStatus(const std::string& path, uint64_t bytes);
// `operation` is copied as given, without a check against a list of words.
StatusFields stateErrorStatus(const char* operation, const std::string& path,
                              const std::string& message);
// A game's save file (save RAM, clock) could not be read ("load") or written
// ("save"); `message` is the system's text.
StatusFields saveMemoryErrorStatus(const char* operation, const std::string& path,
                                   const std::string& message);

// The disc drive as the core reports it. Path and label are those of the
// current image, when the core tells them.
struct DiscReport {
  // Count and index are copied into the message as they are, with no check that index is below
  // count; a default report therefore reads as count 0, index 0.
  uint64_t count = 0;
  uint64_t index = 0;
  bool ejected = false;
  // Path and label are independent: either may be set without the other, and discsStatus writes a
  // key only for the one that is set.
  std::optional<std::string> path;
  std::optional<std::string> label;
};
StatusFields discsStatus(const DiscReport& report);
