/*
 * Defines the fixed texts of native_host that tests compare byte for byte, and needs its header
 * included first, because a const array with no earlier extern declaration would be local to this
 * file and the others would not link.
 */
#include "native_texts.h"

// Neighbouring literals join with nothing between them, so the space before the break belongs to
// the text.
const char kStartupStage[] =
    "{\"state\":\"stage\",\"stage\":\"startup\",\"message\":\"Demarrage du moteur KESTO "
    "natif...\"}";
const char kLoadLibraryStage[] =
    "{\"state\":\"stage\",\"stage\":\"load-library\",\"message\":\"Chargement du core Libretro "
    "natif...\"}";
const char kBindApiStage[] =
    "{\"state\":\"stage\",\"stage\":\"bind-api\",\"message\":\"Connexion native a l API "
    "Libretro...\"}";
const char kSystemInfoStage[] =
    "{\"state\":\"stage\",\"stage\":\"system-info\",\"message\":\"Lecture des informations du "
    "core...\"}";
const char kCoreInitStage[] =
    "{\"state\":\"stage\",\"stage\":\"core-init\",\"message\":\"Initialisation native du "
    "core...\"}";
const char kInputDeviceStage[] =
    "{\"state\":\"stage\",\"stage\":\"input-device\",\"message\":\"Activation des entrees "
    "ScummVM...\"}";
const char kLoadContentStage[] =
    "{\"state\":\"stage\",\"stage\":\"load-content\",\"message\":\"Detection et chargement du "
    "jeu...\"}";
// Unlike core_host's running message, this one has no saveStates key.
const char kRunning[] = "{\"state\":\"running\",\"message\":\"Moteur Libretro natif actif\"}";
const char kStopped[] = "{\"state\":\"stopped\",\"message\":\"Moteur arrete\"}";
const char kShutdown[] = "{\"state\":\"shutdown\",\"message\":\"ScummVM demande la fermeture\"}";
// Without a line end: nativeLog adds the CR LF.
const char kHostBuildLine[] = "HOST_BUILD=preview12-retromouse-reentry-resync-large-covers";
