#pragma once
// Makes the toolkit's own control kinds known to the kind registry, each under its name and then its old
// alias, in the order the program registers them at start-up (before it reads any form). The application's
// widgets and the audio layer's lists register themselves afterwards. GUI thread only.

void registerToolkitKinds();
