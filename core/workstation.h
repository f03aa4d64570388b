#pragma once
// This workstation's identity, written into every change-log row of the run.

#include <QString>

// The computer name and the operating-system user ("host/user"); the environment variable
// STEVARA_WORKSTATION, when set, replaces it (two workstations on one machine).
QString workstationIdentity();
