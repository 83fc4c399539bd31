// The game syncs each saved file (fsync) to make it last. In the browser the files live in
// memory and the page copies them to IndexedDB: the sync only tells the page to do so, at
// once and without pausing the game, so a save made from a page event never stalls halfway.
mergeInto(LibraryManager.library, {
  fd_sync__sig: 'ii',
  fd_sync: function (fd) {
    if (Module['ziboStored']) Module['ziboStored']();
    return 0;
  },
});
