/*
 * Builds the save command by storing the document pointer, without dereferencing it.
 */
#include "commands/create/cmdsave.h"

CHALVCmdSave::CHALVCmdSave(CHALVDoc* document) : m_pDocument(document) {}
