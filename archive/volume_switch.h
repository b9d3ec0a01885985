// Moving from one volume of a set to the next: close the current file, open the next one
// (by the volume-name rule, then the other numbering), check it is an archive, and position
// the reader (and the pipeline of a transfer in progress) at the continuation.
#pragma once

class ArchiveReader;
class DataPipeline;

// False when the next volume is missing; the previous volume is then open again at the
// position it had.
bool SwitchToNextVolume(ArchiveReader& reader, DataPipeline* pipeline);
